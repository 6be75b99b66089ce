#include "app/imports/PrintFiles.h"

#include "app/controls/GainSpeed.h"
#include "app/controls/TextConversions.h"
#include "app/print/PageData.h"
#include "app/print/ReportRenderer.h"
#include "app/storage/recordfile/ByteCodec.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QPainter>
#include <QPrinter>

#include <system_error>

namespace fs = std::filesystem;

namespace {

QString Text(const std::u16string& text) { return QString::fromStdString(Utf16ToUtf8(text).value_or(std::string())); }

bool HasPrintFileExtension(const fs::path& path) {
  QString extension = QString::fromStdString(path.extension().string());
  return extension.compare(QStringLiteral(".prtecg"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool ImportPrintFile(const fs::path& localFile, const fs::path& folder, PrintFileEntry& stored) {
  DeviceRecordHeader header;
  std::vector<int16_t> samples;
  if (ReadDeviceRecordFile(localFile, header, samples) != DeviceFileError::None) return false;
  const std::string name = tavrin::paths::FinalComponent(localFile.filename().string());
  if (name.empty()) return false;
  // The header unchanged, then the samples it announces; bytes after them are not copied.
  std::vector<uint8_t> bytes(header.bytes.begin(), header.bytes.end());
  bytes.reserve(bytes.size() + 2 * samples.size());
  tavrin::recordfile::ByteWriter writer(bytes);
  for (int16_t value : samples) writer.I16(value);
  const fs::path target = folder / name;
  int error = 0;
  if (!tavrin::paths::WriteBytesBeside(target, tavrin::paths::Placement::ReplaceExisting, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
    return false;
  stored.header = std::move(header);
  stored.path = target;
  return true;
}

std::vector<PrintFileEntry> ListPrintFiles(const fs::path& folder) {
  std::vector<PrintFileEntry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (it->is_directory(typeError) || !HasPrintFileExtension(it->path())) continue;
    PrintFileEntry entry;
    if (!ReadDeviceHeader(it->path(), entry.header)) continue;
    entry.path = it->path();
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool LoadPrintRecord(const fs::path& file, CECGInfo& record, int& printFormat) {
  DeviceRecordHeader header;
  std::vector<int16_t> samples;
  if (ReadDeviceRecordFile(file, header, samples) != DeviceFileError::None) return false;
  record.Reset();
  record.m_patientName = Text(header.texts[kDevicePatientName]);
  record.m_age = Text(header.texts[kDeviceAge]);
  record.m_gender = Text(header.texts[kDeviceGender]);
  record.m_patientId = Text(header.texts[kDevicePatientId]);
  record.m_clinicNo = Text(header.texts[kDeviceClinicNo]);
  record.m_hospitalNo = Text(header.texts[kDeviceHospitalNo]);
  const auto& t = header.examTime;
  record.m_examTime = QDateTime(QDate(t[0], t[1], t[3]), QTime(t[4], t[5], t[6], t[7]));
  LeadSamples leads;
  const size_t instants = samples.size() / kLeadCount;
  for (int lead = 0; lead < kLeadCount; ++lead) {
    if (header.shown[lead] == 0) continue;
    leads[lead].resize(instants);
    for (size_t i = 0; i < instants; ++i) leads[lead][i] = samples[i * kLeadCount + static_cast<size_t>(lead)];
  }
  SetPageWindows(record, leads);
  record.m_leadNames.assign(kLeadCount, QString());
  for (int lead = 0; lead < kLeadCount; ++lead) record.m_leadNames[lead] = Text(header.leadNames[lead]);
  printFormat = header.printFormat;
  return true;
}

void DrawPrintFilePage(QPainter& painter, const PageRect& page, CECGInfo& record, int printFormat) {
  if (printFormat < 0 || printFormat > 9) return;  // no layout: the page stays empty
  const CGainSpeed gainSpeed;  // 10 mm/mV, 25 mm/s
  const ReportPageInfo info{false, page};
  CECGPrint print(&painter, &info, &record, &gainSpeed, QString(), 0);
  DrawReportLayout(print, printFormat, 1);
}

bool PrintPrintFiles(QPrinter& printer, const QStringList& files) {
  printer.setDocName(QStringLiteral("Tavrin ECG report"));
  const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  const PageRect page{0, 0, static_cast<int>(paper.width() * 10), static_cast<int>(paper.height() * 10)};
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const double unit = printer.resolution() / 254.0;
  bool first = true;
  for (const QString& file : files) {
    CECGInfo record;
    int format = 0;
    if (!LoadPrintRecord(file.toStdString(), record, format)) continue;
    if (!first && !printer.newPage()) continue;
    first = false;
    painter.save();
    painter.scale(unit, unit);
    DrawPrintFilePage(painter, page, record, format);
    painter.restore();
  }
  painter.end();
  return true;
}
