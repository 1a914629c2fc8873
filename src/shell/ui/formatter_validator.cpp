/*
 * Lets a formatter judge each edit of a field and shows its messages as toasts.
 */
#include "shell/ui/formatter_validator.h"

#include "shell/ui/show_toast.h"

#include <QPointer>
#include <QWidget>

namespace velmar {

FormatterValidator::FormatterValidator(std::shared_ptr<const RegexValidator> validator,
                                       QWidget* field)
    : QValidator(field),
      _formatter(std::move(validator),
                 [field = QPointer<QWidget>(field)](const QString& text, int seconds) {
                     // The guarded pointer turns null once the field is destroyed, and a message
                     // arriving after that is dropped.
                     if (field)
                         ShowToast::showToast(text, field, seconds);
                 }) {}

QValidator::State FormatterValidator::validate(QString& input, int&) const {
    return _formatter.acceptsEdit(input) ? Acceptable : Invalid;
}

} // namespace velmar
