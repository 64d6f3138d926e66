#pragma once
// The main window: game path, model list, starting material number, dump and restore.
// Its creation sets up the whole application.
#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qmo {

class IniFile;
class TfrmMeshView;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // FormCreate; an error shows the error box and skips the rest. The argument is the
    // program's first command-line argument (empty when there is none).
    explicit TForm1(std::string firstArgument = FirstArgument());
    static std::string FirstArgument();
    ~TForm1() override;    // FormDestroy, then the model view goes

    // Handlers (run through the error box wrapper by the events).
    void FormCreate();
    void Edit1KeyPress(char& key);
    void ComboBox1Click();
    void LoadClick();
    void ListBox1Click() {}
    void Button1Click();
    void Button2Click();
    void FormClose();
    void FormDestroy();

    TfrmMeshView* View() const { return view_.get(); }
    IniFile* Settings() const { return settings_.get(); }
    const std::string& ProgramDirectory() const { return programDir_; }
    const std::string& CurrentModelPath() const { return currentModelPath_; }

    QLineEdit* Edit1 = nullptr;
    QPushButton* Load = nullptr;
    QListWidget* ListBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    TfrmMeshView& RequireView() const;
    std::string SelectedModelName() const;

    std::unique_ptr<IniFile> settings_;
    std::unique_ptr<TfrmMeshView> view_;
    std::string programDir_;
    std::string currentModelPath_;
    std::string creationError_;
    std::string firstArgument_;
    bool settingsRefused_ = false;  // the settings file refused a write at closing
};

}  // namespace qmo
