#pragma once

#include "boxlink/box_command_sink.h"

#include <QByteArrayList>

namespace velmar::test {

// A box port that records every command it is given.
class RecordingBoxSink : public BoxCommandSink {
public:
    bool sendList(const QByteArray& bytes) override {
        commands.append(bytes);
        return true;
    }
    QByteArrayList commands;
};

} // namespace velmar::test
