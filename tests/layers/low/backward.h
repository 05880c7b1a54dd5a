// Reaches up: the check refuses it.
#pragma once
#include "low/low.h"
#include "high/high.h"
