#pragma once
// A line edit whose length limit holds back the user's typing only. Texts set
// by the program are shown whole: a stored frequency or comment longer than
// the field allows is neither cut on display nor written back shortened.

#include <QLineEdit>

namespace mainwin {

class LimitedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedEdit(QWidget* parent = nullptr, int limit = 32767);
    int Limit() const { return limit_; }
    void SetLimit(int limit) { limit_ = limit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs a user edit; what it put in beyond the limit is taken back.
    template <typename Edit>
    void Guarded(Edit edit);

    int limit_;
};

} // namespace mainwin
