#include "shell/ui/splash_build.h"

#include "shell/pref_service.h"
#include "shell/ui/accessible_control.h"
#include "shell/ui/circular_progress_indicator.h"
#include "shell/ui/close_question_keyboard.h"
#include "shell/ui/dialog_title_room.h"
#include "shell/ui/restartable_root.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmar {

namespace {

constexpr auto applicationVersion = "1.4.23";
const QColor background(0xEE, 0xEE, 0xEE); // grey, shade 200
const QColor blueGrey800(0x37, 0x47, 0x4F);
constexpr int avatarRadius = 30;

QLabel* boldLabel(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, blueGrey800);
    label->setPalette(palette);
    return label;
}

// The icon cut to a circle, as an avatar.
QLabel* roundIcon(QWidget* parent) {
    const int diameter = 2 * avatarRadius;
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap avatar(QSize(diameter, diameter) * ratio);
    avatar.setDevicePixelRatio(ratio);
    avatar.fill(Qt::transparent);
    QPainter painter(&avatar);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, diameter, diameter);
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(0, 0, diameter, diameter),
                       QPixmap(QStringLiteral(":/images/icon.png")));
    painter.end();
    auto* icon = new QLabel(parent);
    icon->setPixmap(avatar);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

} // namespace

SplashBuild::SplashBuild(ResetDialogOpener openResetDialog, CloseQuestionDetail closeQuestionDetail,
                         QWidget* parent)
    : QWidget(parent), _openResetDialog(std::move(openResetDialog)),
      _closeQuestionDetail(std::move(closeQuestionDetail)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);

    _title = boldLabel(QStringLiteral("VELMAR"), 25, this);
    _title->setObjectName(QStringLiteral("TitleText"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setToolTip(QLatin1String(titleToolTip));
    _title->installEventFilter(this);
    if (_openResetDialog) {
        // The keyboard's way to the double click: Enter or Space on the title.
        _title->setFocusPolicy(Qt::TabFocus);
        _title->setAccessibleName(QStringLiteral("reset the application"));
        AccessibleControl::describe(_title, QAccessible::Button, AccessibleControl::Actions::Press);
    }

    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("statusText"));
    _status->setAlignment(Qt::AlignCenter);
    QPalette statusPalette = _status->palette();
    statusPalette.setColor(QPalette::WindowText, blueGrey800);
    _status->setPalette(statusPalette);
    _status->setContentsMargins(0, 10, 0, 0);
    _status->hide(); // shown with a status only, so that the rest keeps its place otherwise

    auto* version = boldLabel(QStringLiteral("V") + QLatin1String(applicationVersion), 15, this);
    version->setObjectName(QStringLiteral("versionText"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new CircularProgressIndicator(this), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(roundIcon(this));
    layout->addSpacing(20);
    layout->addWidget(_title);
    layout->addWidget(_status);
    layout->addStretch();
    layout->addWidget(version, 0, Qt::AlignRight | Qt::AlignBottom);
}

void SplashBuild::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (auto* root = RestartableRoot::of(this))
        root->setCloseRequestHandler([root, detail = _closeQuestionDetail] {
            return confirmClose(root, detail ? detail() : QString());
        });
}

QString SplashBuild::status() const {
    return _status->text();
}

void SplashBuild::showStatus(const QString& text) {
    _status->setText(text);
    _status->setVisible(!text.isEmpty());
    if (!isVisible())
        return;
    layout()->activate();
    repaint();
}

bool SplashBuild::eventFilter(QObject* watched, QEvent* event) {
    const auto pressed = [event] {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return !key->isAutoRepeat() && (key->key() == Qt::Key_Return ||
                                        key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
    };
    if (watched == _title && (event->type() == QEvent::MouseButtonDblClick || pressed()) &&
        _openResetDialog) {
        // Later and over the window: the splash goes when its time is up, also while the
        // dialog asks.
        QWidget* window = this->window();
        QTimer::singleShot(0, window, [open = _openResetDialog, window] { open(window); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// Qt's message box fits itself to every new text, and lays itself out anew at any change of style
// (a theme, a focus ring), shrinking and growing under the pointer. While the close question is
// open, the label of its detail keeps at least the room it has, the spare room under its text: the
// question keeps its size, and grows only for a longer text, to the top and the left, so that its
// buttons, at the bottom right, stay where they were.
class CloseQuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void setDetail(const QString& text) {
        QLabel* detail = detailLabel();
        if (!isVisible() || !detail) {
            const QRect before(pos(), size());
            setInformativeText(text); // makes the label, and lays the message box out anew
            holdPlace(before);
            return;
        }
        // The layout request that follows holds the place.
        detail->setText(text);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::LayoutRequest)
            return QMessageBox::event(event);
        const QRect before(pos(), size());
        const bool handled = QMessageBox::event(event); // fits the size to the text
        holdPlace(before);
        return handled;
    }

private:
    QLabel* detailLabel() const {
        return findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    }

    // After the message box has fitted itself: at least the size it had, `before`, with its
    // bottom right where it was; the detail's label holds that room from now on.
    void holdPlace(const QRect& before) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!isVisible() || !grid)
            return;
        // The detail's row takes the spare room: set once per layout, which the message box makes
        // anew.
        if (grid->rowStretch(1) != 1)
            grid->setRowStretch(1, 1);
        const int width = std::max(before.width(), size().width());
        const QSize kept(width, std::max(before.height(), grid->hasHeightForWidth()
                                                              ? grid->totalHeightForWidth(width)
                                                              : size().height()));
        if (kept != size())
            setFixedSize(kept);
        move(before.topLeft() +
             QPoint(before.width() - kept.width(), before.height() - kept.height()));
        if (QLabel* detail = detailLabel()) {
            grid->setGeometry(QRect(QPoint(), kept));
            detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            detail->setMinimumSize(detail->size());
        }
    }
};

} // namespace

std::unique_ptr<QMessageBox> makeCloseQuestion(QWidget* parent, const QString& detail) {
    const QString question = QStringLiteral("Do you want to close?");
    auto box = std::make_unique<CloseQuestionBox>(QMessageBox::Question, question, question,
                                                  QMessageBox::NoButton, parent);
    QPushButton* no = box->addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    QPushButton* yes = box->addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    box->setEscapeButton(no);
    new CloseQuestionKeyboard(*box, *no, *yes);
    setCloseQuestionDetail(*box, detail);
    // A message box sizes itself by its text alone and fixes that size in its show event, so the
    // room for the whole title in the title bar is laid out with it.
    const int titleBarWidth = DialogTitleRoom::widthFor(box.get());
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void setCloseQuestionDetail(QMessageBox& question, const QString& detail) {
    QStringList discarded;
    if (!detail.isEmpty())
        discarded << detail;
    // The question after "Yes" offers to try the write again; closing without it loses them.
    if (PrefService::unwrittenNotice())
        discarded << QStringLiteral(
            "Changed settings could not be saved yet: closing may discard them.");
    const QString text = discarded.join(QStringLiteral("\n\n"));
    if (text != question.informativeText()) {
        if (auto* steady = dynamic_cast<CloseQuestionBox*>(&question))
            steady->setDetail(text);
        else
            question.setInformativeText(text);
    }
    if (auto* keyboard = CloseQuestionKeyboard::of(question))
        keyboard->discards(!discarded.isEmpty());
}

bool confirmClose(QWidget* parent, const QString& detail, const CloseQuestionFollower& follow) {
    const std::unique_ptr<QMessageBox> question = makeCloseQuestion(parent, detail);
    if (follow)
        follow(*question);
    question->exec();
    QAbstractButton* clicked = question->clickedButton();
    return clicked && question->buttonRole(clicked) == QMessageBox::AcceptRole;
}

} // namespace velmar
