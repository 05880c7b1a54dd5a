#pragma once
#include "low/low.h"
#include "made/made.h"
#include <vector>
