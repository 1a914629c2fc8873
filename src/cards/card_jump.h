#pragma once

#include "cards/card_model.h"

#include <QString>

namespace velmar::card_jump {

// The card a go-to pick or an ID-out key stands for: the first message whose identifier is the
// key (hexadecimal, either case, leading zeros ignored) or, when none is, the first whose name is
// the key. A key that is only part of an identifier or a name finds nothing: -1.
int findCardForKey(const CardModel& model, const QString& key);

// The identifier key of a card: its identifier text without "0x" and white space.
QString identifierKey(const QString& idText);

// What a tap on a go-to entry yields: the third ":"-separated piece of the title, trimmed and
// without "0x"; a title with fewer pieces yields `fallbackKey` (its message's identifier key).
QString pickedIdOfTitle(const QString& title, const QString& fallbackKey);

} // namespace velmar::card_jump
