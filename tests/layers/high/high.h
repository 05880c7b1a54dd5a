#pragma once
#include <vector>
#include "low/low.h"
#include "made/made.h"
