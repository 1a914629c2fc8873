#pragma once

#include "cards/card_services.h"
#include "diagnostics/seed_key_helper.h"

namespace velmar {

// The cards' seed/key step carried out by the diagnostics' seed/key helper: the key command goes
// to the box through the cards' port, and `done` (the cards' success notice) runs only when it
// was written. The helper's error notices leave on helper().errorNotice.
class SeedKeyLink : public SeedKeyRunner {
public:
    SeedKeyLink(SeedKeyHelper& helper, BoxPortLink* boxPort) : _helper(helper), _boxPort(boxPort) {}

    void runDll(const QByteArray& seed, const QString& libraryPath, const QString& option,
                const QString& level, std::function<void()> done) override;

private:
    SeedKeyHelper& _helper;
    BoxPortLink* _boxPort;
};

} // namespace velmar
