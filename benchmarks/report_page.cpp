// Drawing one report page of a real analysed record into a page image of one
// pixel per 0.1 mm (A4, 2100 x 2970), per layout; and writing it as JPEG.
#include "app/print/PageData.h"
#include "app/print/ReportExport.h"
#include "app/settings/PrintSettings.h"
#include "tests/print/AnalysedRecord.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdlib.h>

namespace {

// One profile and one record for the whole run, outside the user's folders.
struct Fixture {
  Fixture() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, folder.path().toUtf8().constData(), 1);
    static int argc = 1;
    static char name[] = "bench_report_page";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QGuiApplication>(argc, argv);
    SetPrintColorReportSetting(1);
    file = folder.filePath("temp.tavrin").toStdString();
    analysed = AnalyseLudbRecord(1, file, record);
  }
  QTemporaryDir folder;
  std::unique_ptr<QGuiApplication> application;
  std::filesystem::path file;
  CECGInfo record;
  CGainSpeed gainSpeed;
  bool analysed = false;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_RenderReportPage(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.analysed) {
    state.SkipWithError("LUDB record 1 not found");
    return;
  }
  const int format = static_cast<int>(state.range(0));
  if (format < 10) PreparePageWindow(f.file, ReviewScroll{0, 10, 0}, format, 250, f.record);
  const ReportSource source{&f.record, &f.gainSpeed, QStringLiteral("HPF:0.32Hz LPF:OFF AC:OFF"), true};
  for (auto _ : state) {
    QImage page = RenderReportImage(source, format, kPaperA4, false);
    benchmark::DoNotOptimize(page.constBits());
  }
}
BENCHMARK(BM_RenderReportPage)->Arg(0)->Arg(2)->Arg(5)->Arg(9)->Arg(11)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_WriteReportJpeg(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.analysed) {
    state.SkipWithError("LUDB record 1 not found");
    return;
  }
  PreparePageWindow(f.file, ReviewScroll{0, 10, 0}, 0, 250, f.record);
  const ReportSource source{&f.record, &f.gainSpeed, QString(), true};
  const QImage page = RenderReportImage(source, 0, kPaperA4, false);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    writer.write(page);
    benchmark::DoNotOptimize(buffer.data().size());
  }
}
BENCHMARK(BM_WriteReportJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
