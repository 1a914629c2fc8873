#pragma once

#include <QLabel>

namespace velmar {

// A one-line label for a text that comes from outside, such as a database's names: where the label
// is too narrow the text ends in "…", and its tooltip then shows the whole text (a tooltip of its
// own is kept). It can shrink to a few characters, so that a long name never widens its column.
// text() is always the whole text; a whole text is drawn as by any label, selectable if so set.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is cut at the label's current width.
    bool isElided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText() const;
};

} // namespace velmar
