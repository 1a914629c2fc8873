#pragma once

#include <QString>

#include <algorithm>

namespace velmar::bench {

// A DBC text of `messages` messages with ten signals each, with the lines the reader looks up
// per message and signal: attributes, start values, comments and value tables. 3000 messages
// with 30000 signals is about 5 MB.
inline QString generatedDbc(int messages) {
    QString text = QStringLiteral("VERSION \"\"\n\nBS_:\n\nBU_: Gateway Engine Body\n\n");
    QString attributes;
    QString comments;
    QString values;
    for (int m = 0; m < messages; ++m) {
        const int id = 0x100 + m;
        text += QStringLiteral("BO_ %1 Message_%2: 8 %3\n")
                    .arg(id)
                    .arg(m)
                    .arg(m % 2 ? "Engine" : "Body");
        for (int s = 0; s < 10; ++s) {
            const bool motorola = s % 3 == 0;
            text += QStringLiteral(" SG_ Signal_%1_%2 : %3|%4@%5%6 (0.125,-40) [-40|1000] "
                                   "\"unit\" Gateway,Body\n")
                        .arg(m)
                        .arg(s)
                        .arg(motorola ? s * 6 + 5 : s * 6)
                        .arg(6)
                        .arg(motorola ? 0 : 1)
                        .arg(s % 2 ? '-' : '+');
            if (s % 2 == 0)
                comments += QStringLiteral("CM_ SG_ %1 Signal_%2_%3 \"Signal comment\";\n")
                                .arg(id)
                                .arg(m)
                                .arg(s);
            if (s % 3 == 0)
                attributes += QStringLiteral("BA_ \"GenSigStartValue\" SG_ %1 Signal_%2_%3 %4;\n")
                                  .arg(id)
                                  .arg(m)
                                  .arg(s)
                                  .arg(s);
            if (s % 2 == 1)
                values += QStringLiteral("VAL_ %1 Signal_%2_%3 0 \"Off\" 1 \"On\" 2 \"Error\" "
                                         "3 \"Not available\" ;\n")
                              .arg(id)
                              .arg(m)
                              .arg(s);
        }
        text += QLatin1Char('\n');
        attributes +=
            QStringLiteral("BA_ \"GenMsgCycleTime\" BO_ %1 %2;\n").arg(id).arg(10 + m % 90);
        attributes += QStringLiteral("BA_ \"GenMsgILSupport\" BO_ %1 1;\n").arg(id);
    }
    return text + comments + attributes + values;
}

// A DBC text of `messages` messages with `signalsPerMessage` signals each and nothing else, each
// signal 6 bits, a third of them Motorola, the message as long as its signals need (at least 8
// bytes). Its stored text is about nine times its size: 3000 messages of 25 signals is about
// 4.3 MB.
inline QString generatedSignalLines(int messages, int signalsPerMessage) {
    QString text = QStringLiteral("VERSION \"\"\n\nBS_:\n\nBU_: Gateway Engine Body\n\n");
    const int length = std::max(8, (signalsPerMessage * 6 + 7) / 8);
    for (int m = 0; m < messages; ++m) {
        text += QStringLiteral("BO_ %1 Message_%2: %3 %4\n")
                    .arg(0x100 + m)
                    .arg(m)
                    .arg(length)
                    .arg(m % 2 ? "Engine" : "Body");
        for (int s = 0; s < signalsPerMessage; ++s) {
            const bool motorola = s % 3 == 0;
            text += QStringLiteral(" SG_ Sig_%1_%2 : %3|6@%4%5 (0.125,-40) [-40|1000] \"u\" "
                                   "Gateway\n")
                        .arg(m)
                        .arg(s)
                        .arg(motorola ? s * 6 + 5 : s * 6)
                        .arg(motorola ? 0 : 1)
                        .arg(s % 2 ? '-' : '+');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace velmar::bench
