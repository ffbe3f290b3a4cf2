#pragma once

#include <QPushButton>

namespace tethra {

// The manager's dialog button: Enter on it presses it once.
class kvt_cb : public QPushButton
{
    Q_OBJECT

public:
    explicit kvt_cb(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tethra
