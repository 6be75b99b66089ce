#include "app/transfer/AfterSaveUpload.h"

#include "app/database/ECGFileRS.h"
#include "app/transfer/AWSUpload.h"
#include "app/transfer/CloudSettings.h"
#include "app/transfer/FTPUpload.h"
#include "app/transfer/ProgressModual.h"
#include "app/transfer/StandardXmlExport.h"
#include "app/transfer/TransferTexts.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kPauseMs = 200;

// The notice window: one line over the parent, no buttons.
class Notice {
 public:
  explicit Notice(QWidget* parent) : dialog_(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    label_ = new QLabel(&dialog_);
    label_->setObjectName(QStringLiteral("notice1001"));
    (new QVBoxLayout(&dialog_))->addWidget(label_);
    dialog_.setModal(false);
    dialog_.show();
  }
  void Show(const QString& text, AfterSaveReport& report) {
    label_->setText(text);
    report.lastNotice = text;
    dialog_.repaint();
  }

 private:
  QDialog dialog_;
  QLabel* label_;
};

// Paints go on; clicks and keys wait.
void Pause() {
  QEventLoop loop;
  QTimer::singleShot(kPauseMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

AfterSaveReport UploadRecordAfterSave(QWidget* parent, const fs::path& storedPath, int32_t rowId, int targets,
                                      const AfterSaveOptions& options) {
  AfterSaveReport report;
  const auto tell = [&](const QString& text) {
    if (options.showMessage)
      options.showMessage(text);
    else
      QMessageBox::warning(parent, QStringLiteral("Tavrin"), text);
  };
  tavrin::database::CECGFileRS row;
  row.SetFilter(QStringLiteral("ecg_file_id = ?"), {rowId});
  const bool rowFound = row.Open() && !row.IsEOF();
  Notice notice(parent);
  const QString sending = FormatString(kStringSending, {rowFound ? row.m_patient_name.Value() : QString()});
  notice.Show(sending, report);
  const fs::path xml = XmlPathForRecord(storedPath);
  report.exported = rowFound && ExportRecordToStandardXml(row, storedPath, xml);
  row.Close();
  if (!report.exported) {
    tell(QStringLiteral("Failed to export xml file"));
    Pause();
    return report;
  }
  if (targets & kTargetFtp) {
    CFTPUpload upload(options.helperFolder);
    if (CFTPUpload::LoadDestination()) {
      report.ftpTried = true;
      report.ftpStored = upload.UploadFiles({xml.string()});
      if (report.ftpStored)
        notice.Show(FormatString(kStringUploadDone, {kFtpTargetName}), report);
      else
        tell(FormatString(kStringConnectFailed, {kFtpTargetName}) + QString::fromStdString(upload.Output()));
    }
  }
  if (targets & kTargetCloud) {
    if (report.ftpTried) {
      Pause();
      notice.Show(sending, report);
    }
    if (LoadCloudSettings()) {
      report.cloudTried = true;
      CAWSUpload upload;
      report.cloudStored = upload.Login() && upload.UploadFiles({xml.string()});
      if (report.cloudStored)
        notice.Show(FormatString(kStringUploadDone, {kCloudTargetName}), report);
      else
        tell(FormatString(kStringConnectFailed, {kCloudTargetName}) + QString::fromStdString(upload.ErrorText()));
    }
  }
  std::error_code error;
  fs::remove(xml, error);
  Pause();
  return report;
}
