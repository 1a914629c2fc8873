#pragma once
#include "platform/below.h"
#include "firmware/above.h"
