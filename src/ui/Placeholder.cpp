// Windows arrive file by file; this keeps the window library non-empty meanwhile.
namespace tubalyx::ui {}
