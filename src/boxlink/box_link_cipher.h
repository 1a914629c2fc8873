#pragma once

#include "platform/aes_cbc.h"

namespace velmar {

// The cipher of the box link under the key and initialisation vector of the settings
// (BOX_LINK_KEY, BOX_LINK_IV). An absent setting gets its default written; a stored value of
// the wrong form is not used (the default applies) and left as it is. The values must be the
// ones the box holds.
AesCbc boxLinkCipher();

} // namespace velmar
