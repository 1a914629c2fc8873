/*
 * Keeps one list for the whole process, which replaceAll() swaps as a whole and entries() hands
 * out by reference. applicationLicence() builds its entry anew from the text below and leaves the
 * list alone, so a caller that wants it listed passes it to replaceAll().
 */
#include "shell/licence_registry.h"

namespace velmar {

namespace {

// Made at the first call, so it is ready whatever the order in which static objects are
// initialised; empty until replaceAll() fills it.
QList<LicenceRegistry::Entry>& registry() {
    static QList<LicenceRegistry::Entry> entries;
    return entries;
}

constexpr auto endUserLicenceAgreement = R"(<h3>Velmar End-User Licence Agreement</h3>
<p>Velmar is licensed, not sold, to you for use on your own computers. You may install and run it
to connect to, configure and record the traffic of Velmar interface boxes and of the buses they are
attached to.</p>
<p>You may not sell, rent or lend the application, and you may not remove or change its notices of
ownership.</p>
<p>The databases, traces and settings you make with the application are yours.</p>
<p>The application is provided "as is", without warranty of any kind. It is a tool for test benches
and vehicles under the control of trained staff: you are responsible for what is sent to a bus and
for the safety of the equipment attached to it. To the extent the law allows, the makers are not
liable for any damage that arises from its use.</p>
<p>The application uses Qt, OpenSSL, Mosquitto and nlohmann/json under their own licences.</p>)";

} // namespace

void LicenceRegistry::replaceAll(QList<Entry> entries) {
    registry() = std::move(entries);
}

// The list behind the reference changes with the next replaceAll(): don't keep references or
// iterators to its entries across that call.
const QList<LicenceRegistry::Entry>& LicenceRegistry::entries() {
    return registry();
}

LicenceRegistry::Entry LicenceRegistry::applicationLicence() {
    return {{QStringLiteral("Velmar")}, QString::fromUtf8(endUserLicenceAgreement)};
}

} // namespace velmar
