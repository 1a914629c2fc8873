#include "shell/ui/splash_build.h"

#include "shell/ui/restartable_root.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr auto applicationVersion = "1.4.23";
const QColor background(0xEE, 0xEE, 0xEE); // grey, shade 200
const QColor blueGrey800(0x37, 0x47, 0x4F);
constexpr int iconDiameter = 60;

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

QLabel* roundIcon(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(QPixmap(QStringLiteral(":/images/icon.png"))
                        .scaled(iconDiameter, iconDiameter, Qt::KeepAspectRatio,
                                Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

} // namespace

SplashBuild::SplashBuild(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);

    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0); // an indicator without an end
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);

    auto* title = boldLabel(QStringLiteral("VELMAR"), 25, this);
    title->setObjectName(QStringLiteral("TitleText"));
    title->setAlignment(Qt::AlignCenter);

    auto* version = boldLabel(QStringLiteral("V") + QLatin1String(applicationVersion), 15, this);
    version->setObjectName(QStringLiteral("versionText"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(roundIcon(this));
    layout->addSpacing(20);
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(version, 0, Qt::AlignRight | Qt::AlignBottom);
}

void SplashBuild::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (auto* root = RestartableRoot::of(this))
        root->setCloseRequestHandler([root] { return confirmClose(root); });
}

bool confirmClose(QWidget* parent) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Do you want to close?"),
                         QStringLiteral("Do you want to close?"), QMessageBox::NoButton, parent);
    question.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    QPushButton* yes = question.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    question.exec();
    return question.clickedButton() == yes;
}

} // namespace velmar
