#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace velmar {

class KorvoGridStateManager;

// The grid's footer of page buttons: first, previous, "page of pages", next and last page of the
// state manager's (filtered) rows. Follows every notification of the manager.
// User-interface thread only; the manager outlives the footer.
class KorvoPagination : public QWidget {
    Q_OBJECT
public:
    explicit KorvoPagination(KorvoGridStateManager& manager, QWidget* parent = nullptr);

    QString pageText() const;

private:
    void refreshPages();
    void goTo(qint64 page);

    KorvoGridStateManager& _manager;
    QToolButton* _first;
    QToolButton* _previous;
    QLabel* _page;
    QToolButton* _next;
    QToolButton* _last;
};

} // namespace velmar
