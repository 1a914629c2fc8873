#include "cards/box_record_assembler.h"

#include "boxlink/box_record.h"
#include "boxlink/can_message_handler.h"

namespace velmar {

void BoxRecordAssembler::append(const QByteArray& chunk, const QList<qint64>& ids,
                                const Handler& handler) {
    _pending.append(chunk);
    if (_pending.size() < box_record::SIZE)
        return;
    // Hand the records out from the joined buffer, so that a handler may feed this assembler
    // again.
    const QByteArray buffer = std::exchange(_pending, QByteArray());
    const MessagesParseSeq found = CanMessageHandler::checkPatternInArray(buffer, ids);
    if (found.bo_hasRestData)
        _pending = buffer.mid(found.int_RestDataLenght);
    for (qsizetype i = 0; i < found.findedPosInBuffer.size(); ++i)
        handler(buffer, {found.findedPosInBuffer[i], int(found.findedIdPos[i]),
                         found.int_ExternalMessagId[i]});
}

} // namespace velmar
