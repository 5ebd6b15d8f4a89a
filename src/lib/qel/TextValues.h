#ifndef QEL_TEXTVALUES_H
#define QEL_TEXTVALUES_H

// What the text parser does with the values of the property being parsed:
// conversion to the property's type and the checks at the end of a property.
// Each returns false after reporting a parse error.

class QELFlexLexer;

bool QELAddString(QELFlexLexer* lexer, unsigned index);
bool QELAddFloat(QELFlexLexer* lexer, double value);
bool QELAddInt(QELFlexLexer* lexer, int value);
// A bracketed element must hold exactly one element's values.
bool QELCheckElement(QELFlexLexer* lexer, unsigned count);
bool QELEndSingleValue(QELFlexLexer* lexer);
bool QELEndValueList(QELFlexLexer* lexer, bool endsInEllipsis);

#endif
