#pragma once

#include "cards/card_model.h"

#include <memory>

namespace velmar {

class ParameterCanObj;

// The cards' view of a bus model: every field line with its real signal position and sign (from
// the model's signal definitions) and its scaling and range.
std::shared_ptr<const CardModel> buildCardModel(const ParameterCanObj& parameter, bool isLin);

} // namespace velmar
