// The tests' XML reader: a recursive descent over the XML text.

#include "xmlread.h"

#include <cstdint>

namespace {

// p_ is the next byte to read and only moves forward. element() starts at a '<' and leaves p_ just
// past the element. A problem inside it is noted by fault() and passed up as nullptr, which
// document() turns into the caller's message with the position reached.
class Reader {
public:
	Reader(const std::string &d) : d_(d) {}

	// error must point to a string; it is written only on failure.
	std::unique_ptr<XmlElement> document(std::string *error)
	{
		if (!validUtf8())
			return fail(error, "not valid UTF-8");
		// Tested before any blanks are skipped, so a declaration counts only at the very first
		// byte.
		if (d_.compare(0, 5, "<?xml") == 0) {
			size_t end = d_.find("?>");
			if (end == std::string::npos)
				return fail(error, "unfinished XML declaration");
			p_ = end + 2;
		}
		skipMisc();
		if (!at('<'))
			return fail(error, "no root element");
		auto root = element();
		if (root == nullptr)
			return fail(error, fault_);
		skipMisc();
		if (p_ != d_.size())
			return fail(error, "content after the root element");
		return root;
	}

private:
	std::unique_ptr<XmlElement> fail(std::string *error, const std::string &why)
	{
		*error = why + " (at byte " + std::to_string(p_) + ")";
		return nullptr;
	}
	bool at(char c) const { return p_ < d_.size() && d_[p_] == c; }
	static bool nameChar(char c)
	{
		return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
		    c == '.';
	}
	void skipSpace()
	{
		while (p_ < d_.size() && (d_[p_] == ' ' || d_[p_] == '\n' || d_[p_] == '\t' || d_[p_] == '\r'))
			p_++;
	}
	void skipMisc()
	{
		for (;;) {
			skipSpace();
			if (d_.compare(p_, 4, "<!--") == 0) {
				size_t end = d_.find("-->", p_);
				// An unfinished comment takes the rest of the text, so inside an element the
				// caller then finds it never closed.
				p_ = end == std::string::npos ? d_.size() : end + 3;
			} else {
				return;
			}
		}
	}
	std::string name()
	{
		size_t start = p_;
		while (p_ < d_.size() && nameChar(d_[p_]))
			p_++;
		return d_.substr(start, p_ - start);
	}
	bool validUtf8() const
	{
		for (size_t i = 0; i < d_.size();) {
			uint8_t b = (uint8_t)d_[i];
			// The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
			// continuation byte such as 0x80 matches none and gives 0.
			size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
			// The length test keeps the loop below inside the string. Control bytes other than
			// tab, LF and CR are refused.
			if (n == 0 || i + n > d_.size() || (b < 0x20 && b != '\n' && b != '\t' && b != '\r'))
				return false;
			for (size_t k = 1; k < n; k++)
				if (((uint8_t)d_[i + k] & 0xC0) != 0x80)
					return false;
			i += n;
		}
		return true;
	}
	// Character data up to the next '<' or the quote, entities replaced.
	bool chars(char stop, std::string &out)
	{
		// Also stops at '<' inside a quoted value, where the caller's at(q) then fails. The end of
		// the text is no error here; callers test for it.
		while (p_ < d_.size() && d_[p_] != stop && d_[p_] != '<') {
			if (d_[p_] != '&') {
				out += d_[p_++];
				continue;
			}
			size_t end = d_.find(';', p_);
			if (end == std::string::npos)
				return false;
			// For &lt; at byte 10, end is 13, e is the two bytes from 11, and p_ moves on to 14.
			std::string e = d_.substr(p_ + 1, end - p_ - 1);
			// Numeric references are not decoded: each becomes a single '?'.
			if (e == "lt")
				out += '<';
			else if (e == "gt")
				out += '>';
			else if (e == "amp")
				out += '&';
			else if (e == "quot")
				out += '"';
			else if (e == "apos")
				out += '\'';
			else if (e.size() > 1 && e[0] == '#')
				out += '?';
			else
				return false;
			p_ = end + 1;
		}
		return true;
	}
	std::unique_ptr<XmlElement> element()
	{
		auto e = std::make_unique<XmlElement>();
		p_++;	// '<'
		e->Name = name();
		if (e->Name.empty())
			return fault("an element without a name");
		for (;;) {
			skipSpace();
			if (at('/') || at('>'))
				break;
			std::string a = name();
			if (a.empty())
				return fault("a bad attribute in <" + e->Name + ">");
			skipSpace();
			if (!at('='))
				return fault("an attribute without a value");
			p_++;
			skipSpace();
			if (!at('"') && !at('\''))
				return fault("an attribute value without quotes");
			char q = d_[p_++];
			std::string v;
			if (!chars(q, v) || !at(q))
				return fault("a bad attribute value");
			p_++;
			// emplace refuses a name already present, which catches duplicates.
			if (!e->Attributes.emplace(a, v).second)
				return fault("attribute " + a + " twice");
		}
		if (at('/')) {
			p_++;
			if (!at('>'))
				return fault("a bad empty-element tag");
			p_++;
			return e;
		}
		p_++;	// '>'
		for (;;) {
			// Text gathers the character data around the children: <a>x<b/>y</a> gives a the text
			// xy.
			if (!chars('<', e->Text))
				return fault("a bad entity");
			if (p_ >= d_.size())
				return fault("<" + e->Name + "> is never closed");
			if (d_.compare(p_, 4, "<!--") == 0) {
				skipMisc();
				continue;
			}
			if (d_.compare(p_, 2, "</") == 0) {
				p_ += 2;
				if (name() != e->Name)
					return fault("</...> does not close <" + e->Name + ">");
				skipSpace();
				if (!at('>'))
					return fault("a bad end tag");
				p_++;
				return e;
			}
			// p_ is at a '<' here, as element() needs, since chars stopped before the end. A
			// child's failure goes up without a new reason.
			auto child = element();
			if (child == nullptr)
				return nullptr;
			e->Children.push_back(std::move(child));
		}
	}
	std::unique_ptr<XmlElement> fault(const std::string &why)
	{
		if (fault_.empty())
			fault_ = why;
		return nullptr;
	}

	// A reference, so the text must outlive the Reader; readXml uses it within one expression.
	const std::string &d_;
	size_t p_ = 0;
	std::string fault_;
};

}

std::unique_ptr<XmlElement>
readXml(const std::string &doc, std::string *error)
{
	return Reader(doc).document(error);
}
