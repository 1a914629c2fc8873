#pragma once

#include "shell/validator_input_formatter.h"

#include <QValidator>

namespace velmar {

// Installs a ValidatorInputFormatter on a QLineEdit (setValidator): an edit that breaks the rule
// is refused, so the field keeps its text, and the rule's message shows as a toast in the
// field's window.
class FormatterValidator : public QValidator {
    Q_OBJECT
public:
    FormatterValidator(std::shared_ptr<const RegexValidator> validator, QWidget* field);

    State validate(QString& input, int& pos) const override;

private:
    ValidatorInputFormatter _formatter;
};

} // namespace velmar
