/*
 * Writes the tool's help to standard output, either the whole manual or the part for one command.
 * The manual is a single fixed text, while the help for one command is put together from a
 * synopsis, a body looked up by command and option lines shared between commands. A command
 * without a body of its own falls back to the manual.
 */
#include <cstdio>

#include "Commands.h"

namespace brevix::cli {

// Nothing here is derived from the option parser or from the commands, so a changed default,
// option or exit status has to be carried into this text by hand. The -q and key options are also
// described in PrintCommandHelp and need the same edit there.
void PrintHelp() {
    // The raw string keeps backslashes and quotes as typed, as in the line about '\' between name
    // parts, where an ordinary literal would need escapes. A closing parenthesis directly followed
    // by a double quote would end the text early. It starts right after the opening parenthesis,
    // so no blank line comes first, and it brings its own last newline because fputs adds none.
    std::fputs(R"(Usage: brevix COMMAND [OPTIONS] OPERANDS...

Single streams (a 21-byte header, then the coded data):
  brevix compress [-m METHOD] [--level LEVEL] [-f] INPUT [-o OUTPUT]
  brevix expand [-f] INPUT [-o OUTPUT]
      Without -o, compress writes INPUT.bvx and expand writes INPUT.bvx back to
      INPUT. INPUT or OUTPUT "-" is standard input or output. Compressed data is
      never written to a terminal. Data without a header expands to itself.

Archives:
  brevix a|add [-m METHOD] [--level LEVEL] [-r] [-u] [-j N] [-C DIR] [--exclude MASK]...
               ARCHIVE PATH|MASK...
      Adds files to ARCHIVE, creating it or replacing entries of the same name.
      PATH is a file or a directory (everything in it, dot-files too); MASK has
      * and ? in its last part ('src/*.cpp', quoted so the shell leaves it
      alone). -r walks into sub-directories too. With -C DIR, relative operands
      are taken inside DIR and names are stored relative to DIR. Leading '/'
      and '../' are taken off the stored names, with a notice.
  brevix x|extract [-C DIR] [-p] [-f|--keep] ARCHIVE [NAME|MASK...]
      Writes every entry, or those selected, below DIR (default: the current
      directory). -p creates missing directories. Nothing is ever written
      outside DIR, whatever the archive's names say. Existing files are
      replaced only with -f; --keep leaves them; on a terminal the tool asks.
  brevix l|list [--json] ARCHIVE [NAME|MASK...]
      Name, sizes, ratio (compressed size in percent of the original), method,
      date, attributes (r read-only, h hidden, s system, d directory, a archive)
      and lock of every entry, and a total; --json gives the same for scripts.
  brevix d|delete ARCHIVE NAME|MASK...
  brevix p|print ARCHIVE NAME|MASK...  the entries' data to standard output
  brevix t|test ARCHIVE                expands every entry to nowhere and checks it
      Entry names are stored with '\' between parts; '/' may be typed instead.
      Names are compared without regard to letter case. A MASK ('doc/*.txt')
      has * and ? in its last part and selects the entries it matches.

Compressed columns of a database (an SQLite file or a PostgreSQL connection
string; 'brevix db COMMAND --help'):
  brevix db list DATABASE              per blob, memo and picture column: values,
                                       stored and plain bytes, methods, locked and
                                       unreadable values
  brevix db get DATABASE TABLE COLUMN ROW [-o OUTPUT]   the expanded value
  brevix db put [-m METHOD] [--level LEVEL] DATABASE TABLE COLUMN ROW INPUT
      Stores INPUT compressed, exactly as 'brevix compress' writes it. ROW is
      the rowid (even where a column is called rowid); in a WITHOUT ROWID table
      or on PostgreSQL, the primary key, which must be one column.
  brevix db compress [-m METHOD] [--level LEVEL [--recompress]] [-j N]
                     DATABASE TABLE COLUMN
  brevix db expand DATABASE TABLE COLUMN
      Rewrite every value of COLUMN in one transaction; values already in that
      form are left alone (--recompress rewrites those in METHOD at LEVEL too);
      a value that cannot be read leaves the column as it was.
  brevix db copy SOURCE DEST TABLE
      Copies TABLE with every value unchanged into DEST (another database),
      creating it there when it is missing; one transaction of DEST.

Options:
  -m, --method METHOD   none, rle, lzh or lh5 (any case; NON, RLE, LZH, LH5 too);
                        default lh5. A method that cannot shrink the data stores it.
  --level LEVEL         compress, add, db put, db compress: how hard LZH and LH5
                        search for matches: reference (default: the reference
                        encoders' exact bytes), fastest, fast, normal or max
                        ('COMMAND --help' says what each costs and gains).
                        Every level's output expands everywhere.
  --recompress          db compress: rewrite values already in METHOD at LEVEL
  -o, --output FILE     output of compress, expand and db get
  -f, --force           compress, expand, extract, db get: replace existing files
  --keep                extract: leave existing files as they are
  -u, --update          add: only files newer than their entry
  --exclude MASK        add: leave out files that match MASK
  -r, --recursive       add: walk into sub-directories
  -j, --jobs N          add, db compress: code N files or values at once on N
                        threads (default: one per core); the result is the same
                        for every N. add keeps up to 1 MiB of each waiting entry in
                        memory, the rest in an unnamed temporary file
  -C, --directory DIR   add: names relative to DIR; extract: write below DIR
  -p, --parents         extract: create missing directories
  -q, --quiet           no progress bar and no notices
  --json                list: JSON output
  -k, --ask-key         ask for the key on the terminal, without echo
  --key-file FILE       read the key from FILE
  -h, --help            this help; 'brevix COMMAND --help' for one command
  --version             the version

The key locks data (compress, add, db put, db compress) and opens it (expand,
extract, print, test and the other db commands):
a nonzero 32-bit integer, decimal or 0x-hex, taken from -k, --key-file FILE or
the environment variable BREVIX_KEY, in that order. It is never taken from the
command line and never printed.

A progress bar is shown on standard error when it is a terminal.
Exit status: 0 success, 1 data or file errors, 2 usage errors.

Example:
  brevix add -r -C docs docs.bvx .     # everything below docs/, stored relative to it
  brevix list docs.bvx
  brevix extract -p -C /tmp/out docs.bvx
  tar cf - docs | brevix compress -m lzh - -o docs.tar.bvx
)",
               stdout);
}

// Builds the page from top to bottom: usage line, blank line, the command's own text, then the
// shared options. The shared lines come last so that they continue the option list that a
// command's text may end with.
void PrintCommandHelp(Command command) {
    const char* help = CommandHelpText(command);
    // A null text means the command has no page of its own. Returning here also keeps the null
    // pointer away from the %s below, and the manual already lists the shared options, so none are
    // added.
    if (help == nullptr) {
        PrintHelp();
        return;
    }
    // Both texts are passed as arguments, not as the format, so a percent sign in them prints as
    // it is. No newline follows the second %s: the command's text must end with one, or the -q
    // line would run on from its last line. The string returned by CommandSynopsis lives until the
    // printf call is done, which keeps its c_str valid.
    std::printf("Usage: %s\n\n%s", CommandSynopsis(command).c_str(), help);
    // Printed for each command that has its own text, so that text should not list -q again. The
    // description starts after 24 characters (2 blanks, 11 of option names, 11 blanks), the same
    // column as in the manual's option list.
    std::fputs("  -q, --quiet           no progress bar and no notices\n", stdout);
    // Commands that take no key do not offer the key options. A command that starts or stops using
    // one needs its answer in UsesKey changed, and the manual's paragraph on the key, which names
    // the commands, changed with it.
    if (UsesKey(command))
        std::fputs(
            "  -k, --ask-key         ask for the key on the terminal, without echo\n"
            "  --key-file FILE       read the key from FILE (or set BREVIX_KEY)\n",
            stdout);
}

}  // namespace brevix::cli
