// Reaches up: the check refuses it.
#pragma once
#include "high/high.h"
#include "low/low.h"
