#pragma once

#include "shell/program_arguments.h"

#include <QWidget>

#include <functional>

namespace velmar {

// Builds the content of a secondary window for its role (the diagnostics' editor host).
using SecondaryWindowContent =
    std::function<QWidget*(const SecondaryWindowRole& role, QWidget* parent)>;

// A secondary window: one diagnostic editor, whose host the program hands in as `content`.
// Without one it only says which editor and handler the window stands for.
class SecondaryWindowView : public QWidget {
    Q_OBJECT
public:
    explicit SecondaryWindowView(SecondaryWindowRole role,
                                 const SecondaryWindowContent& content = {},
                                 QWidget* parent = nullptr);

    const SecondaryWindowRole& role() const { return _role; }

private:
    SecondaryWindowRole _role;
};

} // namespace velmar
