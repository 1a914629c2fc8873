#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace velmar {

// A page, drawer or sheet that lies over the other children of its parent owns the keyboard while
// it covers them: the siblings shown when it comes (but for its companions, such as a drawer's
// scrim that takes the clicks beside it) take no focus, no key, no click and no shortcut or
// mnemonic, as Qt keeps them from a disabled widget. Widgets made in them meanwhile (what streaming
// frames rebuild) are disabled with them. Tab and Shift+Tab thus go round the cover and what stays
// shown outside its parent, such as the notices at the window's top. A focus on what the cover
// comes to hide moves to the cover's first control; once the hidden cover goes, the covered widgets
// take part again, each as enabled as its own code has set it, before or while covered (a covered
// widget that enables itself stays disabled while covered), and the focus goes back to where it
// was. Several covers may lie over the same widgets: they take part again once the last one has
// gone.
//
// The cover is the object's parent. A cover that covers whenever it is shown follows its
// visibility (followVisibility()); one that covers only in some of its states is told
// (setCovering()).
class KeyboardCover : public QObject {
    Q_OBJECT
public:
    explicit KeyboardCover(QWidget* cover, QList<QWidget*> companions = {});
    ~KeyboardCover() override;

    // Covers while the cover is shown: from now on if it is.
    void followVisibility();
    void setCovering(bool covering);
    bool isCovering() const { return _covering; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holds(const QWidget* widget, const QList<QPointer<QWidget>>& trees) const;
    void moveFocusIntoCover();

    QWidget* _cover;
    QList<QPointer<QWidget>> _companions;
    QList<QPointer<QWidget>> _covered;
    // Where the focus was when the cover came over it.
    QPointer<QWidget> _returnFocus;
    bool _covering = false;
};

} // namespace velmar
