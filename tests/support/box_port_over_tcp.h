#pragma once

#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "shell/pref_service.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velmar::test {

// The box port on the first channel and the fake box at the far end of its loopback TCP link.
// Needs the settings in place (TemporarySettings) before connect().
struct BoxPortOverTcp {
    // Connects the way the application does with autoconnect on and the box's address stored;
    // a fatal test failure unless the port opens (wrap the call in ASSERT_NO_FATAL_FAILURE).
    void connect() {
        PrefService::setBool(keys::autoconnectBo, true);
        PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
        const quint16 boxPort = box.listenTcp();
        ASSERT_NE(boxPort, 0);
        port.setBoxTcpPort(boxPort);
        QSignalSpy connected(&port, &ApplPort::connectFinished);
        port.connect();
        ASSERT_TRUE(connected.count() > 0 || connected.wait(5000));
        ASSERT_TRUE(port.isOpen());
    }

    FakeBox box{boxLinkCipher()};
    FakeBoxLinkContext context;
    ApplPort port{context, 1};
};

} // namespace velmar::test
