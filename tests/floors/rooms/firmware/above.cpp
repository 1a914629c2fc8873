#include "firmware/above.h"
#include "cards/beside.h"
#include <QString>
#include "nlohmann/json.hpp"
