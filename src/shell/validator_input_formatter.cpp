/*
 * Lets an edit through or refuses it with a toast.
 */
#include "shell/validator_input_formatter.h"

namespace velmar {

ValidatorInputFormatter::ValidatorInputFormatter(std::shared_ptr<const RegexValidator> validator,
                                                 ToastFunction showToast)
    : _validator(std::move(validator)), _showToast(std::move(showToast)) {}

bool ValidatorInputFormatter::acceptsEdit(const QString& newText) const {
    // Empty text passes before the validator is asked, so a rule that rejects it cannot block
    // clearing the field.
    if (newText.isEmpty() || _validator->isValid(newText))
        return true;
    _showToast(_validator->message(), toastSeconds);
    return false;
}

} // namespace velmar
