#pragma once

#include <QWidget>

namespace velmar {

// The main page of the application, shown once the start-up sequence is done. For now it shows
// the application bar with its title only; the box link, trace and cards build on it.
class MyHomePage : public QWidget {
    Q_OBJECT
public:
    explicit MyHomePage(QWidget* parent = nullptr);
};

} // namespace velmar
