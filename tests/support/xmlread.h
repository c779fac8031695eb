// A small reader of XML documents for the tests: it checks that a document
// is well-formed (one root, tags that nest and close, attributes quoted and
// not repeated, only the five named entities and character references, the
// whole document valid UTF-8) and gives back its elements.
#ifndef TESTS_SUPPORT_XMLREAD_H
#define TESTS_SUPPORT_XMLREAD_H

#include <map>
#include <memory>
#include <string>
#include <vector>

struct XmlElement {
	std::string Name;
	std::map<std::string, std::string> Attributes;	// values with entities replaced
	std::string Text;				// the character data directly inside
	std::vector<std::unique_ptr<XmlElement>> Children;

	std::string attr(const std::string &name) const
	{
		auto it = Attributes.find(name);
		return it == Attributes.end() ? std::string() : it->second;
	}
	// This element and every element below it, in document order, whose
	// name is name and, when cls is given, whose class attribute is cls.
	void collect(const std::string &name, const std::string &cls, std::vector<const XmlElement *> &into) const
	{
		if (Name == name && (cls.empty() || attr("class") == cls))
			into.push_back(this);
		for (const auto &c : Children)
			c->collect(name, cls, into);
	}
	std::vector<const XmlElement *> all(const std::string &name, const std::string &cls = "") const
	{
		std::vector<const XmlElement *> v;
		collect(name, cls, v);
		return v;
	}
};

// The root element, or null with the first fault in *error.
std::unique_ptr<XmlElement> readXml(const std::string &doc, std::string *error);

#endif
