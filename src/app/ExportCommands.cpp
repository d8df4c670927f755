#include "app/Unit1.h"

namespace tarnel {

void TForm1::Speichernunter1Click() {}
void TForm1::CSV1Click() {}
void TForm1::XLS1Click() {}
void TForm1::SaveToCSV(StringGridModel&, const QString&) {}
void TForm1::SGridToHtml(StringGridModel&, TextBoxModel&) {}

} // namespace tarnel
