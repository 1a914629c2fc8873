#pragma once

namespace velmar {

// An open cell editor as the grid's editor host handles it.
class KorvoCellEditor {
public:
    virtual ~KorvoCellEditor() = default;
    // The editor is about to go: it stores what it must (a text editor its changed text).
    virtual void closeEditor() = 0;
};

} // namespace velmar
