#include "app/Unit1.h"

#include "app/FileDrop.h"
#include "app/InstallMode.h"
#include "app/LaunchArgs.h"
#include "app/ModelList.h"
#include "app/mytools.h"
#include "import/Import.h"
#include "mesh/MeshDump.h"
#include "platform/DiagLog.h"
#include "platform/ErrorBox.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/QtText.h"
#include "texture/TextureRules.h"
#include "view/MeshView.h"
#include "Version.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <clocale>

namespace qmo {
namespace {
const char kLogPath[] = "C:\\meshview.txt";
const QSize kLayoutSize(455, 267);  // where the controls are placed

// A button's width, or what its text needs with a margin each side.
int WidthForText(const QPushButton& b) {
    constexpr int kMargin = 8;
    QString text = b.text();
    text.remove('&');
    return std::max({b.width(), b.sizeHint().width(), b.fontMetrics().horizontalAdvance(text) + 2 * kMargin});
}
const char kDumpNames[] = "vert.wcp, vtnm.wcp, fvrt.wcp and face.wcp";
#ifdef _WIN32
constexpr const char* kMaterialDirName = "mat\\";  // MaterialDir as the system spells paths
#else
constexpr const char* kMaterialDirName = kMaterialFolder;
#endif
#ifdef _WIN32
const char kCredit[] = "qmoview for Windows";
#else
const char kCredit[] = "qmoview for Linux";
#endif

std::function<std::string(const std::string&)>& FileDialogHook() {
    static std::function<std::string(const std::string&)> hook;
    return hook;
}

// The file dialog for Browse: a model file, or a directory selected and opened with
// the Open button (a double click still enters it). Qt's own dialog, since a
// platform's native one cannot return either, and on top, as the boxes are, so the
// always-on-top model view does not cover it.
class PickDialog : public QFileDialog {
public:
    PickDialog(QWidget* parent, const QString& start) : QFileDialog(parent, "Open a model file or a game directory", start) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        setNameFilters({"Model files (*.qmo *.QMO *.Qmo)", "All files (*)"});
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    QString picked;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && QFileInfo(files.front()).isDir()) {
            picked = files.front();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) picked = selectedFiles().front();
    }
};

// Drive C's directory as the user finds it in a file manager.
std::string DriveCDirectory() {
    std::string dir = NativePath("C:\\");
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

void TForm1::SetFileDialogHookForTesting(std::function<std::string(const std::string&)> hook) {
    FileDialogHook() = std::move(hook);
}

std::string TForm1::FirstArgument() {
    const QStringList args = QCoreApplication::arguments();
    return args.size() > 1 ? SystemText(args[1]) : std::string();
}

TForm1::TForm1(std::string firstArgument) : firstArgument_(std::move(firstArgument)) {
    setObjectName("Form1");
    setWindowTitle(QString("QMO View ") + kProgramVersion);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // "MS Sans Serif" 8 pt, else the closest narrow sans: the controls' pixel places
    // were laid out for its metrics.
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans",
                      "DejaVu Sans Condensed"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(kLayoutSize);
    BuildControls();
    Handle([this] { FormCreate(); });
}

TForm1::~TForm1() {
    TheLog().SetOnUnflushed(nullptr);
    Guarded([this] { FormDestroy(); });
    view_.reset();  // closes the log and releases the GL context
}

void TForm1::BuildControls() {
    auto place = [](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(name);
        w->setGeometry(l, t, wd, h);
    };
    Edit1 = new QLineEdit(this);
    place(Edit1, "Edit1", 40, 7, 182, 21);
    Edit1->installEventFilter(this);
    Load = new QPushButton("&Load", this);
    place(Load, "Load", 232, 4, 121, 25);
    Load->hide();
    connect(Load, &QPushButton::clicked, this, [this] { Handle([this] { LoadClick(); }); });
    ListBox1 = new QListWidget(this);
    place(ListBox1, "ListBox1", 8, 56, 217, 201);
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { Handle([this] { ListBox1Click(); }); });
    ComboBox1 = new QComboBox(this);
    place(ComboBox1, "ComboBox1", 40, 32, 185, 21);
    ComboBox1->setEditable(false);
    connect(ComboBox1, &QComboBox::activated, this, [this] { Handle([this] { ComboBox1Click(); }); });
    Label5 = new QLabel(this);
    Label5->setObjectName("Label5");
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1 = new QLabel("Path:", this);
    place(Label1, "Label1", 8, 9, 25, 13);
    Label2 = new QLabel("File:", this);
    place(Label2, "Label2", 8, 32, 19, 13);
    Button1 = new QPushButton("Save Data (c:\\*.wcp)", this);
    place(Button1, "Button1", 232, 32, 121, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Handle([this] { Button1Click(); }); });
    Label3 = new QLabel(kCredit, this);
    place(Label3, "Label3", 240, 252, 213, 13);
    Button2 = new QPushButton("Get data from c:\\*.wcp", this);
    place(Button2, "Button2", 232, 64, 121, 25);
    connect(Button2, &QPushButton::clicked, this, [this] { Handle([this] { Button2Click(); }); });
    Label4 = new QLabel("Starting MAT:", this);
    place(Label4, "Label4", 232, 112, 65, 13);
    Edit2 = new QLineEdit(QString::number(kDefaultStartingMat), this);
    place(Edit2, "Edit2", 304, 104, 57, 21);
    Button3 = new QPushButton("Save as QMO", this);
    place(Button3, "Button3", 232, 144, 121, 25);
    Browse = new QPushButton("&Browse...", this);
    place(Browse, "Browse", 232, 4, 121, 25);
    Browse->setToolTip("Open a model file or a game directory (Ctrl+O)");
    connect(Browse, &QPushButton::clicked, this, [this] { Handle([this] { BrowseClick(); }); });
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] { Handle([this] { BrowseClick(); }); });
    // The free space of the right column, above the version label.
    StatusLine = new QLabel(this);
    place(StatusLine, "StatusLine", 232, 176, 221, 44);
    StatusLine->setWordWrap(true);
    StatusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CaptionLine = new QLabel(this);
    place(CaptionLine, "CaptionLine", 232, 222, 221, 14);
    connect(Button3, &QPushButton::clicked, this, [this] { Handle([this] { Button3Click(); }); });
    // Labels size themselves to their text, from their given top-left corner.
    for (QLabel* l : {Label1, Label2, Label3, Label4}) l->resize(std::max(l->width(), l->sizeHint().width()), l->height());
    // A button is widened only as far as its text needs in the font found here: the
    // layout's sizes were made for a narrower 8-point font.
    for (QPushButton* b : {Load, Button1, Button2, Button3, Browse}) b->resize(WidthForText(*b), b->height());
    QWidget* order[] = {Edit1, Browse, Load, ListBox1, ComboBox1, Button1, Button2, Edit2, Button3};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

bool TForm1::Handle(const std::function<void()>& handler) {
    return Guarded([&] {
        try {
            handler();
        } catch (...) {
            try {
                TheLog().Flush();
            } catch (...) {  // the handler's own error is the one shown; the log is closed now
            }
            throw;
        }
        TheLog().Flush();
    });
}

void TForm1::SetStatus(const std::string& text) {
    status_ = text;
    QString shown = ShownText(text);
    shown.replace('/', QString("/") + QChar(0x200B));  // a break chance after each separator
    StatusLine->setText(shown);
    StatusLine->setToolTip(ShownText(text));
}

void TForm1::ShowCaption(const QString& caption) {
    // The counts and the rate without the view's own name.
    static const QString prefix = "Model Viewer: ";
    CaptionLine->setText(caption.startsWith(prefix) ? caption.mid(prefix.size()) : QString());
}

void TForm1::FormCreate() {
    programDir_ = qmo::ProgramDirectory();                                   // 1
    const StartPlace place = ChooseStartPlace(programDir_);
    settings_ = std::make_unique<IniFile>(place.settingsPath);               // 2
    std::setlocale(LC_NUMERIC, "C");                                         // 3
    WidgetPlacement self(*this, kLayoutSize);
    LoadFormPlacement(*settings_, self, 60, 200, 463, 294);                  // 4
    KeepTitleBarOnScreen(*this);
    try {
        LogOpen(kLogPath, true);                                             // 5
        if (!logFlush_) {
            logFlush_ = new QTimer(this);
            logFlush_->setSingleShot(true);
            logFlush_->setInterval(1000);
            connect(logFlush_, &QTimer::timeout, this, [] { Guarded([] { TheLog().Flush(); }); });
        }
        TheLog().SetOnUnflushed([this] {
            if (!logFlush_->isActive()) logFlush_->start();
        });
    } catch (const Exception& e) {
        creationError_ = e.Message();
        throw;
    }
    const std::string start = place.installed ? InstalledStartDirectory(CurrentDirectory(), *settings_) : programDir_;
    Edit1->setText(ShownText(start));                   // 6
    create();  // the native window first, so the view can be transient for it
    view_ = std::make_unique<TfrmMeshView>(TheLog(), windowHandle());                  // 7
    connect(view_.get(), &QWindow::windowTitleChanged, this, &TForm1::ShowCaption);
    for (QObject* target : {static_cast<QObject*>(this), static_cast<QObject*>(view_.get())})
        new FileDrop(target, [this](const OpenRequest& r) { OpenAsDrop(r); });
    LoadMeshViewPlacement(*settings_, *view_);                               // 8
    KeepTitleBarOnScreen(*view_);
    view_->show();                                                           // 9
    view_->MaterialDir = Edit1->text().toStdString() + kMaterialDirName;      // 10
    view_->SetInitialRotation(0, 0, 0);                                      // 11
    view_->SetFrameRate(50);                                                 // 12
    char enter = 13;                                                         // 13
    Edit1KeyPress(enter);
    if (!view_->Wireframe1->isChecked()) view_->Wireframe1Click();           // 14
    Label5->setText(QString::fromStdString("Mesh Viewer version " + FormatFloat("0.00", kMeshViewVersionNumber)));  // 15
    Label5->adjustSize();
    Label5->setGeometry(452 - Label5->width(), 238, Label5->width(), 13);
    if (const auto request = OpenRequestForPath(firstArgument_)) {           // 16
        OpenModel(*request);
    } else if (LooksLikePath(firstArgument_)) {
        throw Exception("File not found: " + firstArgument_);
    } else if (!firstArgument_.empty()) {
        const int n = StrToInt(firstArgument_);
        ComboBox1->setCurrentIndex(n >= 0 && n < ComboBox1->count() ? n : -1);
        ComboBox1Click();
    }
}

void TForm1::OpenModel(const OpenRequest& request) {
    Edit1->setText(ShownText(request.gameDir));
    char enter = 13;
    Edit1KeyPress(enter);
    if (request.modelName.empty()) return;
    ComboBox1->setCurrentIndex(ModelEntryFor(request.modelName));
    ComboBox1Click();
}

void TForm1::OpenAsDrop(const OpenRequest& request) {
    Handle([&] { OpenModel(request); });
}

void TForm1::BrowseClick() {
    const std::string start = SystemText(Edit1->text());
    std::string picked;
    if (FileDialogHook()) {
        picked = FileDialogHook()(start);
    } else {
        PickDialog dialog(this, ShownText(start));
        if (dialog.exec() == QDialog::Accepted) picked = SystemText(dialog.picked);
    }
    if (picked.empty()) return;  // cancelled
    const std::optional<OpenRequest> request = OpenRequestForPath(picked);
    if (!request) throw Exception("File not found: " + picked);
    OpenModel(*request);
}

void TForm1::BringToFront() {
    if (view_) {
        view_->show();
        view_->raise();
    }
    show();
    raise();
    activateWindow();
}

TfrmMeshView& TForm1::RequireView() const {
    if (!view_)
        throw Exception("The model view is not available: " +
                        (creationError_.empty() ? std::string("start-up did not complete") : creationError_));
    return *view_;
}

std::string TForm1::SelectedModelName() const {
    // The directory's bytes, kept beside the shown text: a name that is not valid in the
    // locale's encoding still opens, and so does one that differs from another only in case.
    const std::string file = ComboBox1->currentData().toByteArray().toStdString();
    // The listed name wherever it reaches this very file, so paths read as listed.
    const std::string listed = AsciiLower(file);
    if (listed == file) return file;
    const std::string dir = SystemText(Edit1->text());
    try {
        if (NativePath(dir + listed) == NativePath(dir + file)) return listed;
    } catch (const EInOutError&) {
    }
    return file;
}

int TForm1::ModelEntryFor(const std::string& fileName) const {
    // The exact bytes first: "Barrel.qmo" and "barrel.qmo" are two entries listed alike.
    const int exact = ComboBox1->findData(QByteArray::fromStdString(fileName));
    if (exact >= 0) return exact;
    const std::string lower = AsciiLower(fileName);
    for (int i = 0; i < ComboBox1->count(); ++i)
        if (AsciiLower(ComboBox1->itemData(i).toByteArray().toStdString()) == lower) return i;
    return -1;
}

void TForm1::Edit1KeyPress(char& key) {
    if (key != 13) return;
    const ListingPath listing = PathToList(SystemText(Edit1->text()));
    const std::string& path = listing.text;
    key = 0;
    const std::vector<std::string> found = FindFiles(path + "*.qmo");
    // Text that names no directory and matches nothing is said where it is seen, and
    // what was listed stays; a name pattern that matches lists as before.
    if (!listing.directory && found.empty()) {
        SetStatus("No such directory: " + path);
        return;
    }
    if (path != SystemText(Edit1->text())) Edit1->setText(ShownText(path));
    SetStatus(found.empty() ? "No model files (*.qmo) in " + path : "");
    if (view_) view_->MaterialDir = path + kMaterialDirName;
    ComboBox1->clear();
    ComboBox1->setCurrentIndex(-1);
    // Sorted once and appended in order, so the list stays sorted at no cost per insert.
    for (const ModelListEntry& e : SortedModelList(found)) ComboBox1->addItem(e.text, QByteArray::fromStdString(e.file));
    ComboBox1->setCurrentIndex(-1);
}

void TForm1::ComboBox1Click() {
    const std::string name = SystemText(Edit1->text()) + SelectedModelName();
    if (FileExists(name)) LoadClick();
}

void TForm1::LoadClick() {
    TfrmMeshView& view = RequireView();
    currentModelPath_ = SystemText(Edit1->text()) + SelectedModelName();
    view.ClearMesh();
    view.LoadMesh(currentModelPath_, StrToIntDef(Edit2->text().toStdString(), 0));
    view.FitAndOrient(true, true);
    view.SetAutoRotation(true, true, false);
}

void TForm1::Button1Click() {
    SaveDumpFiles(RequireView().Store());
    SetStatus(std::string("Saved ") + kDumpNames + " in " + DriveCDirectory());
}

void TForm1::Button2Click() {
    TfrmMeshView& view = RequireView();
    view.ClearMesh();
    try {
        LoadDumpFiles(view.Store());
    } catch (...) {
        SetStatus("");
        for (const char* file : {kDumpVertPath, kDumpVtnmPath, kDumpFvrtPath, kDumpFacePath}) {
            if (FileExists(file)) continue;
            const std::string name = std::string(file).substr(3);  // after "C:\"
            SetStatus(name + " is missing in " + DriveCDirectory());
            break;
        }
        throw;
    }
    SetStatus(std::string("Read ") + kDumpNames + " from " + DriveCDirectory());
    view.FitAndOrient(true, true);
    view.SetAutoRotation(true, true, false);
}

// The model in the view through a save dialog that starts in the game directory; the
// loaded file is the template while the view holds what it loaded. Cancel writes nothing.
void TForm1::Button3Click() {
    TfrmMeshView& view = RequireView();
    std::string dir = SystemText(Edit1->text());
    try {
        dir = NativePath(dir);
    } catch (const EInOutError&) {
    }
    QFileDialog dialog(this, "Save as QMO", ShownText(dir), "Model files (*.qmo)");
    dialog.setObjectName("SaveAsQmo");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("qmo");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveStoreAsModel(view.Store(), StrToIntDef(Edit2->text().toStdString(), 0), currentModelPath_,
                     SystemText(dialog.selectedFiles().front()));
}

void TForm1::FormClose() {
    if (!settings_) return;
    WidgetPlacement self(*this, kLayoutSize);
    SaveFormPlacement(*settings_, self);
    if (view_) SaveMeshViewPlacement(*settings_, *view_);
}

void TForm1::FormDestroy() {
    if (!settings_) return;
    if (settingsRefused_) {  // already shown at closing: the same file refuses this write too
        settings_.reset();
        return;
    }
    settings_->WriteString("vansel", "path", SystemText(Edit1->text()));
    settings_.reset();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // A settings file that cannot be written is shown once; the window closes anyway,
    // so a read-only program directory never keeps the user from quitting.
    if (!Guarded([this] { FormClose(); })) settingsRefused_ = true;
    e->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Edit1 && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString text = k->text();
        char key = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ? char(13)
                   : text.size() == 1                                     ? text.toLocal8Bit().at(0)
                                                                          : char(0);
        if (key == 0) return false;
        Handle([&] { Edit1KeyPress(key); });
        return key == 0;  // a swallowed key does not reach the field
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace qmo
