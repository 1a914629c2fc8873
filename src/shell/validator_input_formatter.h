#pragma once

#include "shell/regex_validator.h"

#include <QString>

#include <functional>
#include <memory>

namespace velmar {

// Applies a validator to every edit of a text field: an edit that breaks the rule is refused, so
// the field keeps its old value, and the validator's message is shown as a toast. In the widgets
// FormatterValidator installs it on a QLineEdit.
class ValidatorInputFormatter {
public:
    // Shows a text for a number of seconds (ShowToast in the widgets).
    using ToastFunction = std::function<void(const QString& text, int seconds)>;

    static constexpr int toastSeconds = 3;

    ValidatorInputFormatter(std::shared_ptr<const RegexValidator> validator,
                            ToastFunction showToast);

    // True when the field may take newText: an empty text (the last character deleted) or a
    // valid one. Otherwise shows the validator's message and returns false.
    bool acceptsEdit(const QString& newText) const;

    const RegexValidator& validator() const { return *_validator; }

private:
    std::shared_ptr<const RegexValidator> _validator;
    ToastFunction _showToast;
};

} // namespace velmar
