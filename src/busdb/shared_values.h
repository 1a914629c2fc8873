#pragma once

#include <QSet>

namespace velmar {

// Keeps one copy of each distinct value handed to share(), so that equal values read from a file
// share their data (Qt's implicit sharing): units and value tables repeat across thousands of
// signals of a large database.
template <class T> class SharedValues {
public:
    T share(const T& value) {
        const auto it = _values.constFind(value);
        if (it != _values.cend())
            return *it;
        _values.insert(value);
        return value;
    }

private:
    QSet<T> _values;
};

} // namespace velmar
