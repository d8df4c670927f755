/*
 * The form is built only in start(), so files written into folder beforehand exist when its
 * constructor runs.
 */
#include "support/FormFixture.h"

namespace tarnel::test {

FormFixture::FormFixture(Settings s) : settings(std::move(s)) {}

TForm1& FormFixture::start()
{
    form_ = std::make_unique<TForm1>(
        settings, FormHost{errors, saveDialog, questions, measurer, folder.path(), [this] { terminated = true; }});
    return *form_;
}

} // namespace tarnel::test
