#pragma once

#include <QWidget>

namespace velmar {

// The main page of the application. For now it shows the application bar with its title only;
// the page's box link, trace and cards build on it.
class MainView : public QWidget {
    Q_OBJECT
public:
    explicit MainView(QWidget* parent = nullptr);
};

} // namespace velmar
