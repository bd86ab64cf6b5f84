#pragma once
// The base of the entry, member and customer areas.

#include "uZVKArea.h"

class TClientArea : public TZVKArea {
    Q_OBJECT
public:
    using TZVKArea::TZVKArea;
};
