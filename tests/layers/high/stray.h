// Includes a header that no layer lists: the check refuses it.
#pragma once
#include "high.h"
#include "nowhere/none.h"
