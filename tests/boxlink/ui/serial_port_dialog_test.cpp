/*
 * Drives the serial port chooser as a user would and checks the answer its callback gives: started
 * with a port name, cancelled, or dismissed. The show helper opens a dialog on a parent widget and
 * lets the callback fill an Answer owned by the test.
 */
#include "boxlink/ui/serial_port_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace velmar {
namespace {

// The match is exact, including case, and gives null if no button has the text.
QPushButton* button(QWidget& dialog, const QString& text) {
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

struct Answer {
    std::optional<SerialPortDialogResult> result;
    QString name;
};

// The callback keeps a reference to answer, so the caller's object must outlive the dialog's
// reply.
SerialPortDialog* show(QWidget& parent, Answer& answer, const QString& preselected) {
    SerialPortDialog::choose(&parent, {"ttyUSB0", "ttyUSB3", "ttyACM1"}, preselected,
                             [&answer](SerialPortDialogResult result, QString name) {
                                 answer = {result, name};
                             });
    // The newest dialog; one closed before may still wait for its deferred deletion.
    const auto dialogs = parent.findChildren<SerialPortDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

TEST(SerialPortDialog, StartHandsOverTheChosenPort) {
    QWidget parent;
    Answer answer;
    SerialPortDialog* dialog = show(parent, answer, "ttyUSB3");
    ASSERT_NE(dialog, nullptr);
    auto* ports = dialog->findChild<QComboBox*>();
    EXPECT_EQ(ports->currentText(), "ttyUSB3");
    const auto labels = dialog->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), "Connect to VelmarBox:");
    EXPECT_TRUE(labels.first()->font().bold());
    EXPECT_TRUE(labels.first()->font().underline());

    // Differs from the preselected entry, so the answer must come from the current choice.
    ports->setCurrentIndex(2);
    QTest::mouseClick(button(*dialog, "start"), Qt::LeftButton);
    EXPECT_EQ(answer.result, SerialPortDialogResult::Started);
    EXPECT_EQ(answer.name, "ttyACM1");
}

TEST(SerialPortDialog, CancelAndClosingAreTold) {
    QWidget parent;
    Answer answer;
    SerialPortDialog* dialog = show(parent, answer, "gone");
    // A preselected name that is not in the list falls back to the first entry.
    EXPECT_EQ(dialog->selectedPort(), "ttyUSB0");
    QTest::mouseClick(button(*dialog, "cancel"), Qt::LeftButton);
    EXPECT_EQ(answer.result, SerialPortDialogResult::Cancelled);

    // Cleared so that the earlier Cancelled cannot pass for the second dialog's answer.
    answer = {};
    dialog = show(parent, answer, "ttyUSB0");
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(answer.result, SerialPortDialogResult::Dismissed);
}

} // namespace
} // namespace velmar
