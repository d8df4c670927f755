#include "app/Unit1.h"

namespace tarnel {

void TForm1::HarvestQuestions() {}
void TForm1::HarvestCityQuestions() {}
void TForm1::grdColWidth(StringGridModel&, quint16) {}

} // namespace tarnel
