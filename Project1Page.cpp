// The program's entry in a browser: the page's own platform, then the
// program's course, whose loop runs one pass at a time in the page's turns
// (platform/web/PageLoop.h). main returns once the first passes have run;
// the program lives on in the page until its loop ends.

#include <exception>
#include <memory>

#include "Unit1.h"
#include "platform/atlas/AtlasText.h"
#include "platform/web/PageLoop.h"
#include "platform/web/WebPlatform.h"

namespace {

// The page has no program file: the name it gives the program.
constexpr const char* ProgramName = "Project1";

// Everything the run holds, for as long as the loop runs.
struct PageRun {
    platform::web::WebPlatform page;
    // The status line from the glyphs the build rendered.
    platform::atlas::AtlasText text{platform::atlas::CompiledAtlas()};
    platform::Platform bundle = page.Bundle(text);
    ProgramCourse course{bundle, ProgramName};
};

std::unique_ptr<PageRun> run;

// A failure that ends the course: standard error (the console) has it, and
// the page's box says it, since nobody reads a page's console.
void Fail(const std::exception& failure)
{
    TApplication& application = run->course.Application();
    WriteErrorLine(FailureLine(application.Title, failure.what(), CauseOf(failure)));
    application.Platform().MessageBox.ShowError(ExceptionDisplayText(failure.what()), application.Title);
    run->course.DestroyMainForm();
}

// One pass of the loop, as TApplication::Run makes them; false once it has ended.
bool Pass()
{
    TApplication& application = run->course.Application();
    try {
        if (!application.Terminated())
            application.HandleMessage();
        if (!application.Terminated())
            return true;
        run->course.DestroyMainForm();
    } catch (const std::exception& failure) {
        Fail(failure);
    }
    run.reset();
    return false;
}

} // namespace

int main()
{
    run = std::make_unique<PageRun>();
    try {
        run->course.CreateMainForm();
        // As the loop's run begins.
        if (TForm* form = run->course.Application().MainForm())
            form->Show();
    } catch (const std::exception& failure) {
        Fail(failure);
        return 1;
    }
    platform::web::Run(Pass);
    return 0;
}
