#pragma once

#include "busdb/shared_records.h"

#include <QFrame>

class QLabel;

namespace velmar {

// The trace sheet's box information page: the box's MAC address, free NVS memory and hardware
// and software versions as the box last reported them. The values can be selected and copied.
// The main page hands every new report to setBoxInfo().
class VelmarBoxInfoPage : public QFrame {
    Q_OBJECT
public:
    explicit VelmarBoxInfoPage(const ListAdapterVelmarBox& info = {}, QWidget* parent = nullptr);

    QLabel* macValue() const { return _mac; }
    QLabel* nvsMemoryValue() const { return _nvsMemory; }
    QLabel* hwVersionValue() const { return _hwVersion; }
    QLabel* swVersionValue() const { return _swVersion; }

public slots:
    void setBoxInfo(const velmar::ListAdapterVelmarBox& info);

private:
    QLabel* _mac;
    QLabel* _nvsMemory;
    QLabel* _hwVersion;
    QLabel* _swVersion;
};

} // namespace velmar
