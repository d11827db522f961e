// The designer's operations as commands, one per line, for work without a window:
//
//   # a comment
//   install brevixdb                    install a package
//   new Form1                           start an empty form
//   open notes.dfm                      read a form file
//   place TCDBMemo CDBMemo1 at 8 40     drop a component (name and position optional)
//   set CDBMemo1.DataField = Notes      set a published property ('quoted' keeps spaces)
//   delete CDBMemo1                     remove a component
//   save notes.dfm                      write the form file
//   picture form.png                    draw the form as it looks in the designer
#pragma once

#include <string>
#include <vector>

#include "DesignForm.h"
#include "Environment.h"

namespace designer {

class TScript {
public:
    TScript(TEnvironment& Environment, TDesignForm& Form) : FEnvironment(Environment), FForm(Form) {}

    // Runs one command. Raises vcl::Exception (EComponentError, EConvertError, the form
    // file and database errors) naming the problem.
    void Run(const std::string& Command);
    // Runs each line of a command file; an error names the file and line.
    void RunFile(const std::string& FileName);

private:
    TEnvironment& FEnvironment;
    TDesignForm& FForm;
};

}  // namespace designer
