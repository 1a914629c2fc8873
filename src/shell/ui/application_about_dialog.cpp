/*
 * Builds the about box and, from its action button, a second dialog with the licence texts. The
 * registry is read each time that page is built. The about box leaves its lifetime to its creator,
 * while the licence page deletes itself on closing.
 */
#include "shell/ui/application_about_dialog.h"

#include "shell/licence_registry.h"
#include "shell/ui/application_logo.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace velmar {

ApplicationAboutDialog::ApplicationAboutDialog(const QString& version, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Velmar"));
    // The label shows rich text, so the version is escaped to keep a "<" in it from being read as
    // a tag.
    auto* name = new QLabel(QStringLiteral("<b>Velmar</b><br>V%1<br>\u00a9 %2 Velmar")
                                .arg(version.toHtmlEscaped())
                                .arg(QDate::currentDate().year()));
    name->setObjectName(QStringLiteral("aboutText"));
    auto* header = new QHBoxLayout;
    header->addWidget(new ApplicationLogo(this), 0, Qt::AlignTop);
    header->addSpacing(24);
    header->addWidget(name, 1);

    auto* buttons = new QDialogButtonBox(this);
    // An action button neither accepts nor rejects the dialog, so it needs its own clicked
    // connection and the about box stays open behind the licences.
    QPushButton* licences =
        buttons->addButton(QStringLiteral("View licenses"), QDialogButtonBox::ActionRole);
    licences->setObjectName(QStringLiteral("viewLicenses"));
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(licences, &QPushButton::clicked, this, [this] { licencePage(this)->open(); });

    // Installed on the dialog, this layout also gives the name label, made without a parent, its
    // owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(buttons);
}

QDialog* ApplicationAboutDialog::licencePage(QWidget* parent) {
    auto* page = new QDialog(parent);
    page->setObjectName(QStringLiteral("licencePage"));
    page->setWindowTitle(QStringLiteral("Licenses"));
    page->setAttribute(Qt::WA_DeleteOnClose);
    QString html;
    // Package names are plain text and are escaped; the entry's html goes in as markup. Both are
    // filled in by one arg() call, so a "%2" inside a name is not taken for a placeholder.
    for (const LicenceRegistry::Entry& entry : LicenceRegistry::entries())
        html += QStringLiteral("<p><i>%1</i></p>%2<hr>")
                    .arg(entry.packages.join(QStringLiteral(", ")).toHtmlEscaped(), entry.html);
    auto* text = new QTextBrowser(page);
    text->setHtml(html);
    text->setAccessibleName(QStringLiteral("Licenses"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, page);
    connect(close, &QDialogButtonBox::rejected, page, &QDialog::reject);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addWidget(close);
    page->resize(600, 500);
    return page;
}

} // namespace velmar
