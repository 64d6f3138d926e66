#pragma once
// The main window: game path, model list, starting material number, dump and restore.
// Its creation sets up the whole application.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace qmo {

class IniFile;
class TfrmMeshView;
struct OpenRequest;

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
    void Button3Click();
    void FormClose();
    void FormDestroy();
    // A model file or game directory named on the command line or dropped: the path
    // field gets the game directory, its models are listed, the model is picked.
    void OpenModel(const OpenRequest& request);
    // OpenModel as the handler of a drop or of a second start: errors in the box.
    void OpenAsDrop(const OpenRequest& request);
    // The Browse button and Ctrl+O: a model file picked in the desktop's file dialog
    // opens as OpenModel does; any other file picked lists its directory.
    void BrowseClick();
    // Brings the main window and the model view to the front (a second start).
    void BringToFront();

    // The status line's text as set (the label shows it with break chances after
    // each separator, so long paths wrap).
    const std::string& StatusText() const { return status_; }
    void SetStatus(const std::string& text);

    // Tests answer the file dialog: the path picked, or empty for Cancel.
    static void SetFileDialogHookForTesting(std::function<std::string(const std::string& startDir)> hook);

    TfrmMeshView* View() const { return view_.get(); }
    IniFile* Settings() const { return settings_.get(); }
    const std::string& ProgramDirectory() const { return programDir_; }
    const std::string& CurrentModelPath() const { return currentModelPath_; }

    // Controls, under their designer names (tests find them by these).
    QLineEdit* Edit1 = nullptr;       // path field: the game directory; Enter lists its models
    QPushButton* Load = nullptr;      // hidden; its LoadClick is the load flow the model list runs
    QListWidget* ListBox1 = nullptr;  // stays empty; its click does nothing
    QComboBox* ComboBox1 = nullptr;   // model list: the directory's *.qmo names in lower case
    QLabel* Label5 = nullptr;         // version label, "Mesh Viewer version 2.38"
    QLabel* Label1 = nullptr;         // "Path:", caption of Edit1
    QLabel* Label2 = nullptr;         // "File:", caption of ComboBox1
    QPushButton* Button1 = nullptr;   // dumps the mesh tables to drive C
    QLabel* Label3 = nullptr;         // credit label
    QPushButton* Button2 = nullptr;   // restores the mesh tables from drive C
    QLabel* Label4 = nullptr;         // "Starting MAT:", caption of Edit2
    QLineEdit* Edit2 = nullptr;       // "Starting MAT:" field: added to each material index, read at every load
    QPushButton* Button3 = nullptr;   // "Save as QMO": the model in the view as a model file
    QPushButton* Browse = nullptr;    // in the hidden Load's place: the file dialog (BrowseClick)
    QLabel* StatusLine = nullptr;     // what the last step did: a path that names no directory, a dump
    QLabel* CaptionLine = nullptr;    // the model view's counts and frame rate, readable whatever its width

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    TfrmMeshView& RequireView() const;
    std::string SelectedModelName() const;
    // The model list's entry for a file of the listed directory: the one holding its
    // exact name, else one matching it with ASCII case ignored; -1 for none.
    int ModelEntryFor(const std::string& fileName) const;
    // A main window handler: errors go to the error box, and the log's lines reach its
    // file when it ends.
    bool Handle(const std::function<void()>& handler);
    void ShowCaption(const QString& caption);

    std::unique_ptr<IniFile> settings_;
    std::unique_ptr<TfrmMeshView> view_;
    std::string programDir_;
    std::string currentModelPath_;
    std::string creationError_;
    std::string firstArgument_;
    bool settingsRefused_ = false;  // the settings file refused a write at closing
    std::string status_;
    QTimer* logFlush_ = nullptr;  // the lines no handler's end flushes (the frames'), once a second
};

}  // namespace qmo
