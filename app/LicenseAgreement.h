#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// The window with the program's licence agreement: a heading, the agreement in
// a scrolling text area and a Close button. One instance, created (and shown)
// on first use, afterwards only shown and hidden. Its texts are set from the
// language dictionaries each time the window is activated, so whatever the
// user typed into the text area lasts only until then.
class LicenseAgreement : public QDialog {
    Q_OBJECT
public:
    // The single instance. The first call creates the window and shows it.
    static LicenseAgreement *instance();

    QTextEdit *TextArea1() const { return m_textArea1; }
    QPushButton *PushButton1() const { return m_pushButton1; }
    QLabel *Label1() const { return m_label1; }

    void TranslateUI();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    LicenseAgreement();
    void Layout();
    void CreateControls();
    void PushButton1_Action();

    QTextEdit *m_textArea1 = nullptr;
    QPushButton *m_pushButton1 = nullptr;
    QLabel *m_label1 = nullptr;
};
