/*
 * Puts a bold title, at 1.4 times the label's default font size, at the top of the page; the
 * stretch below it takes the remaining height.
 */
#include "shell/ui/my_home_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmar {

MyHomePage::MyHomePage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("velmar application"), this);
    title->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addStretch();
}

} // namespace velmar
