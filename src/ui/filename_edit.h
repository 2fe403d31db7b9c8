#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace tessolan {

// A file-name field with a browse button. The browse dialog always ends with AfterDialog: with the
// chosen name, or after a cancel with the text the field already held.
class TFilenameEdit : public QWidget {
    Q_OBJECT
public:
    // Returns the chosen file, or nothing when the dialog was cancelled.
    using DialogHook = std::function<std::optional<QString>(const QString& current)>;

    explicit TFilenameEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* LineEdit() const { return m_edit; }
    QToolButton* Button() const { return m_button; }

    void SetFilter(const QString& filter) { m_filter = filter; }
    void SetDefaultExt(const QString& ext) { m_defaultExt = ext; }
    // Replaces the file dialog, so tests can choose a file without one.
    void SetDialogHook(DialogHook hook) { m_hook = std::move(hook); }

    // What the browse button does.
    void Browse();

signals:
    void AfterDialog(const QString& name);

private:
    std::optional<QString> RunFileDialog();

    QLineEdit* m_edit;
    QToolButton* m_button;
    QString m_filter;
    QString m_defaultExt;
    DialogHook m_hook;
};

}  // namespace tessolan
