// The functions behind the native routines, declared from the one list in
// script/native_list.h: qx::MODULE::NAME for each row, with the parameters
// of what the run gives it. Each is defined in natives/MODULE/ and ends as
// RETURN would.
#pragma once

#include "platform/pc.h"
#include "records/file_block.h"
#include "records/tool_files.h"
#include "script/machine.h"
#include "script/native_list.h"

// The parameters that follow the machine, by what the row says the routine is given.
#define QX_NATIVE_PARAMETERS_nothing
#define QX_NATIVE_PARAMETERS_tool_files , run::ToolFiles& files
#define QX_NATIVE_PARAMETERS_pc , platform::Pc& pc
#define QX_NATIVE_PARAMETERS_output , const run::FileBlock& output

#define QX_DECLARE_NATIVE(number, name, module, given, effect)  \
    namespace qx::module {                                      \
    void name(script::Machine& m QX_NATIVE_PARAMETERS_##given); \
    }
QX_NATIVE_ROUTINES(QX_DECLARE_NATIVE)
#undef QX_DECLARE_NATIVE

#undef QX_NATIVE_PARAMETERS_nothing
#undef QX_NATIVE_PARAMETERS_tool_files
#undef QX_NATIVE_PARAMETERS_pc
#undef QX_NATIVE_PARAMETERS_output
